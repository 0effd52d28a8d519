// Typed wrappers for the shell's own facilities ("shell.*" commands).
import { invoke } from './bridge';
import type { MessageButtons, MessageKind, ResolvedTheme, Rgba } from './types';

export const appInfo = () => invoke('shell.app_info');

export const setWindowTitle = (title: string) => invoke('shell.set_title', { title });

export const setWindowBackground = (color: Rgba) =>
  invoke('shell.set_background', { ...color });

export const setWindowTheme = (theme: ResolvedTheme) => invoke('shell.set_theme', { theme });

/** Closes the calling window, whether or not its close is guarded. */
export const closeWindow = () => invoke('shell.close');

/** While guarded, closing the window (its button, Close Window) sends "window:close-requested" instead. */
export const setCloseGuard = (guard: boolean) => invoke('shell.set_close_guard', { guard });

/** Directory picker (single folder). Resolves with the path, or null when cancelled. */
export const openFolderDialog = (title?: string) =>
  invoke('shell.open_folder_dialog', title === undefined ? {} : { title });

/** Resolves true when the user confirmed (OK / Yes). */
export const messageDialog = (opts: {
  title: string;
  message: string;
  kind: MessageKind;
  buttons?: MessageButtons;
}) => invoke('shell.message_dialog', { ...opts });

/** Opens a URL or a path with the system's default application. */
export const openExternal = (target: string) => invoke('shell.open_external', { target });

export const notify = (title: string, body: string) => invoke('shell.notify', { title, body });

/** Whether the desktop can be sent notifications. */
export const notificationsGranted = () => invoke('shell.notifications_granted');

/** Emits an event to all windows, or to the window labelled `target`. */
export const emitEvent = (event: string, payload: unknown, target?: string) =>
  invoke('shell.emit', target === undefined ? { event, payload } : { event, payload, target });
