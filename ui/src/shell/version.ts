/**
 * True when version `a` is older than `b`, comparing the first three
 * dot-separated parts as integers. A part that does not parse, or is
 * missing, counts as 0; trailing non-digits in a part are ignored.
 */
export function isOlderVersion(a: string, b: string): boolean {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < 3; i++) {
    const x = versionPart(pa[i]);
    const y = versionPart(pb[i]);
    if (x !== y) return x < y;
  }
  return false;
}

function versionPart(part: string | undefined): number {
  if (part === undefined) return 0;
  const n = Number.parseInt(part, 10);
  return Number.isNaN(n) ? 0 : n;
}
