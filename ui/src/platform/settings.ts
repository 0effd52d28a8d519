// Fixed values of the application's UI.

export const APP_TITLE = 'Tolvarine Docs';

export const HELP_URL = 'https://docs.tolvarine.example/docs-app';
export const WEBSITE_URL = 'https://tolvarine.example';
export const ISSUES_URL = 'https://tolvarine.example/docs-app/issues';

export const DARK_BACKGROUND = '#09090b';
export const LIGHT_BACKGROUND = '#fafafa';

export const MIN_CLI_VERSION = '0.9.5';

/** Where "I'll install it myself" sends the user. */
export const NODE_DOWNLOAD_URL = 'https://nodejs.org/en/download';
