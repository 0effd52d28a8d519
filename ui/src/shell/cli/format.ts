// Pure helpers of the CLI install dialog and the update notice.

/** Shown and copied, never run by the app. */
export const INSTALL_COMMAND = 'npm install -g @tolvarine-labs/cli --foreground-scripts';

/** Node download output kept while it runs: the newest line and the 30 before it. */
export const NODE_LINE_CAP = 31;
/** npm output kept while the CLI installs. */
export const CLI_LINE_CAP = 500;
/** npm output shown after a failed install. */
export const FAILED_LINES_SHOWN = 30;

const KIB = 1024;
const MIB = 1024 * 1024;

/** "0 MB", whole KB under 1 MiB, else MB with one decimal. */
export function formatSize(bytes: number): string {
  if (!(bytes > 0)) return '0 MB';
  if (bytes < MIB) return `${(bytes / KIB).toFixed(0)} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

export interface DownloadProgressView {
  /** CSS width of the bar's fill. */
  fill: string;
  /** Left caption: sizes. */
  amount: string;
  /** Right caption: percentage, or "starting…" until the size is known. */
  percent: string;
}

/** What the Node download progress bar shows. Without a known total the bar sits at 10 %. */
export function downloadProgress(downloaded: number, total: number): DownloadProgressView {
  if (!(total > 0)) {
    return { fill: '10%', amount: `${formatSize(downloaded)} downloaded`, percent: 'starting…' };
  }
  const ratio = Math.min(100, Math.max(0, (downloaded / total) * 100));
  return {
    fill: `${ratio.toFixed(1)}%`,
    amount: `${formatSize(downloaded)} / ${formatSize(total)}`,
    percent: `${Math.floor(ratio)}%`,
  };
}

/** `lines` plus `line`, dropping the oldest so that at most `cap` remain. */
export function appendCapped(lines: readonly string[], line: string, cap: number): string[] {
  const next = [...lines, line];
  return next.length > cap ? next.slice(next.length - cap) : next;
}

/** Event payloads are JSON values; a line should be text but is shown whatever it is. */
export function lineText(payload: unknown): string {
  return typeof payload === 'string' ? payload : JSON.stringify(payload) ?? String(payload);
}
