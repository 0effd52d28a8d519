import { useEffect, useRef, useState } from 'react';
import { Scan } from 'lucide-react';
import {
  clamp,
  cornerAction,
  DiagramFailure,
  DiagramToolbar,
  errorText,
  zoomActions,
  type ToolbarAction,
} from './DiagramChrome';
import { FullscreenOverlay } from './FullscreenOverlay';
import type { BpmnViewer } from './bpmnViewer';


/** One navigated viewer on `xml`; destroyed when the XML changes or the canvas goes. */
function BpmnCanvas({ xml, fill, corner, onFailure }: {
  xml: string;
  fill: boolean;
  corner: ToolbarAction;
  onFailure: (message: string) => void;
}) {
  const host = useRef<HTMLDivElement>(null);
  const [viewer, setViewer] = useState<BpmnViewer | null>(null);

  useEffect(() => {
    let current = true;
    let made: BpmnViewer | null = null;
    import('./bpmnViewer')
      .then(async ({ createViewer }) => {
        if (!current || !host.current) return;
        made = createViewer(host.current);
        try {
          await made.importXML(xml);
        } catch (e) {
          made.destroy();
          made = null;
          throw e;
        }
        if (!current) return;
        made.canvas().zoom('fit-viewport');
        setViewer(made);
      })
      .catch((e: unknown) => current && onFailure(errorText(e)));
    return () => {
      current = false;
      made?.destroy();
      setViewer(null);
    };
    // A new failure callback does not warrant a new viewer.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [xml]);

  const zoomBy = (factor: number) => {
    const canvas = viewer?.canvas();
    canvas?.zoom(clamp(canvas.zoom() * factor, 0.2, 4));
  };
  const actions = [
    ...zoomActions(() => zoomBy(1 / 1.2), () => zoomBy(1.2)),
    {
      label: 'Fit',
      icon: <Scan className="h-4 w-4" aria-hidden="true" />,
      onClick: () => viewer?.canvas().zoom('fit-viewport'),
    },
    corner,
  ];
  return (
    <div className={`relative ${fill ? 'h-full' : 'h-[480px]'}`}>
      <DiagramToolbar actions={actions} />
      <div ref={host} className="h-full w-full" />
    </div>
  );
}

export function BpmnBlock({ xml }: { xml: string }) {
  const [failure, setFailure] = useState<{ xml: string; message: string } | null>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const fail = (message: string) => setFailure({ xml, message });

  if (failure?.xml === xml) return <DiagramFailure title="Failed to render BPMN diagram" message={failure.message} source={xml} />;
  return (
    <div className="bpmn-viewer not-prose my-4 overflow-hidden rounded-lg border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-100">
      <BpmnCanvas xml={xml} fill={false} corner={cornerAction(false, () => setFullscreen(true))} onFailure={fail} />
      {fullscreen && (
        <FullscreenOverlay onClose={() => setFullscreen(false)}>
          <div className="bpmn-viewer h-full bg-white dark:bg-zinc-100">
            <BpmnCanvas xml={xml} fill corner={cornerAction(true, () => setFullscreen(false))} onFailure={fail} />
          </div>
        </FullscreenOverlay>
      )}
    </div>
  );
}
