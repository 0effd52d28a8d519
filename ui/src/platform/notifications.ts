// Desktop notifications for work that ends while the user may be elsewhere. Whether
// they may be shown is settled once per window and then kept.
import { notificationsGranted, notify as shellNotify } from './shell';

export interface NotificationFacility {
  /** The web permission, when this engine has one. */
  webPermission(): NotificationPermission | undefined;
  /** Asked when the web permission is still open. */
  shellGranted(): Promise<boolean>;
  request(): Promise<NotificationPermission>;
  show(title: string, body: string): Promise<unknown>;
  hasFocus(): boolean;
}

const webFacility: NotificationFacility = {
  webPermission: () => (typeof Notification === 'undefined' ? undefined : Notification.permission),
  shellGranted: notificationsGranted,
  request: () => (typeof Notification === 'undefined' ? Promise.resolve('denied') : Notification.requestPermission()),
  show: shellNotify,
  hasFocus: () => document.hasFocus(),
};

export type Notify = (body: string, force?: boolean) => void;

/**
 * Shows `body` under the title `title` unless the window has the keyboard focus (or `force`).
 * The web answer is used when it is final; otherwise the desktop's, and failing that the
 * user is asked. Any failure counts as refused.
 */
export function createNotifier(title: string, facility: NotificationFacility = webFacility): Notify {
  let permission: Promise<boolean> | null = null;
  const settle = async () => {
    const web = facility.webPermission();
    if (web === 'granted' || web === 'denied') return web === 'granted';
    if (await facility.shellGranted()) return true;
    return (await facility.request()) === 'granted';
  };
  return (body, force = false) => {
    if (!force && facility.hasFocus()) return;
    permission ??= settle().catch(() => false);
    void permission.then((granted) => (granted ? facility.show(title, body) : undefined)).catch(() => {});
  };
}
