// Element type names people (and text generators) invent, and the catalogue
// type or statement meant instead.

const GROUPS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ['box', ['frame', 'container', 'section', 'footer']],
  ['col', ['stack', 'vstack']],
  ['row', ['hstack', 'group']],
  ['button', ['link', 'textlink', 'icon', 'iconbutton', 'icon-button', 'Button']],
  ['heading', ['heading1', 'heading2', 'heading3', 'h1', 'h2', 'h3', 'subheading', 'Heading']],
  ['label', ['paragraph', 'text-block']],
  ['navbar', ['header', 'pageheader', 'menu-bar', 'menubar', 'nav', 'topbar', 'appbar', 'NavBar']],
  ['tabs', ['tab', 'tabbar', 'tab-bar']],
  ['chip', ['pill', 'tag']],
  ['card', ['Card', 'Panel']],
  ['divider', ['Divider', 'Spacer']],
  ['fab', ['FAB', 'Fab', 'FloatingButton']],
  ['input', ['Input']],
  ['textarea', ['Textarea']],
  ['sidebar', ['Sidebar']],
  ['avatar', ['Avatar']],
  ['spinner', ['Spinner']],
  ['status-bar', ['StatusBar']],
  ['home-indicator', ['HomeIndicator']],
  ['phone-frame', ['PhoneFrame']],
  ['window-frame', ['WindowFrame']],
  ['browser-frame', ['BrowserFrame']],
  ['chat-bubble', ['ChatBubble']],
  ['code-block', ['CodeBlock']],
  ['chart-bar', ['ChartBar']],
  ['chart-line', ['ChartLine']],
  ['chart-donut', ['ChartDonut']],
];

const INVENTED = new Map(GROUPS.flatMap(([meant, names]) => names.map((name) => [name, meant] as const)));

/** What an invented name stands for, looked up as written and then lower-cased. */
export const inventedType = (name: string): string | undefined => INVENTED.get(name) ?? INVENTED.get(name.toLowerCase());
