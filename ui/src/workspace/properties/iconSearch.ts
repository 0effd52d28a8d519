// Which icons the icon picker lists for a query, and what its footer says.

export const ICON_LIMIT = 200;

/** The first names containing `query`, case-insensitive; with no query, the first names. */
export function searchIcons(names: readonly string[], query: string, limit = ICON_LIMIT): string[] {
  const q = query.toLowerCase();
  const found: string[] = [];
  for (const name of names) {
    if (found.length === limit) break;
    if (name.toLowerCase().includes(q)) found.push(name);
  }
  return found;
}

export const iconCountText = (shown: number, limit = ICON_LIMIT) =>
  shown === limit ? `Showing first ${limit} matches — keep typing to narrow` : `${shown} icon${shown === 1 ? '' : 's'}`;
