// The window's local storage, shared by all windows of the application. Reads
// and writes never throw: unreadable storage reads as nothing, a refused write
// is dropped (preferences then last for this document only).

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // See above.
  }
}
