/**
 * A wireframe block. Until the wireframe renderer takes this place over, the
 * block shows its source as plain code; the renderer draws `code` (the page
 * named `page`, else the first) with the component definitions of `imports`.
 */
export function WireframeBlock({ code }: { code: string; page: string | null; imports: string | undefined }) {
  return (
    <pre>
      <code className="language-vimora">{code}</code>
    </pre>
  );
}
