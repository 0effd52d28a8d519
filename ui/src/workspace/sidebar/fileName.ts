/** The example file name the create dialog shows for a typed title. */
export function exampleFileName(title: string): string {
  const slug = title
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return `03-${slug || 'your-name'}.md`;
}
