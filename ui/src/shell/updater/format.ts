const MIB = 1024 * 1024;

/** Bytes in MiB, rounded to one decimal and written in shortest form: "10", "10.5". */
export function formatMiB(bytes: number): string {
  return String(Math.round((bytes / MIB) * 10) / 10);
}

/** Width of the progress bar in percent; 30 while the total is not known. */
export function progressPercent(downloaded: number, total: number | undefined): number {
  if (total === undefined) return 30;
  if (total <= 0) return 100;
  return Math.min(100, Math.round((downloaded / total) * 100));
}
