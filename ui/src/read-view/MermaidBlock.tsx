import { useEffect, useId, useState } from 'react';
import { cornerAction, DiagramFailure, errorText } from './DiagramChrome';
import { DiagramViewer } from './DiagramViewer';
import { FullscreenOverlay } from './FullscreenOverlay';

type Drawn = { source: string; svg: string } | { source: string; error: string };

/** Mermaid leaves its scratch elements in the document when a render fails or is abandoned. */
function removeScratch(id: string) {
  document.getElementById(id)?.remove();
  document.getElementById(`d${id}`)?.remove();
}


async function render(id: string, source: string): Promise<string> {
  const { default: mermaid } = await import('mermaid');
  // Strict: labels are sanitised, click handlers and scripts in the source do nothing.
  mermaid.initialize({
    startOnLoad: false,
    securityLevel: 'strict',
    theme: document.documentElement.classList.contains('dark') ? 'dark' : 'default',
  });
  const { svg } = await mermaid.render(id, source);
  return svg;
}

export function MermaidBlock({ source }: { source: string }) {
  const id = `mmd-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  const [drawn, setDrawn] = useState<Drawn | null>(null);
  const [fullscreen, setFullscreen] = useState(false);

  useEffect(() => {
    let current = true;
    render(id, source).then(
      (svg) => current && setDrawn({ source, svg }),
      (e: unknown) => {
        removeScratch(id);
        if (current) setDrawn({ source, error: errorText(e) });
      },
    );
    return () => {
      current = false;
      removeScratch(id);
    };
  }, [id, source]);

  const shown = drawn?.source === source ? drawn : null;
  if (shown && 'error' in shown) return <DiagramFailure title="Failed to render mermaid diagram" message={shown.error} source={source} />;
  return (
    <div className="mermaid-diagram not-prose my-4 min-h-[120px] rounded-lg border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-900">
      {shown && (
        <DiagramViewer svg={shown.svg} fill={false} corner={cornerAction(false, () => setFullscreen(true))} />
      )}
      {shown && fullscreen && (
        <FullscreenOverlay onClose={() => setFullscreen(false)}>
          <DiagramViewer svg={shown.svg} fill corner={cornerAction(true, () => setFullscreen(false))} />
        </FullscreenOverlay>
      )}
    </div>
  );
}
