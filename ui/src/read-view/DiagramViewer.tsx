import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { RotateCcw } from 'lucide-react';
import { clamp, DiagramToolbar, zoomActions, type ToolbarAction } from './DiagramChrome';

interface View {
  zoom: number;
  x: number;
  y: number;
}

const HOME: View = { zoom: 1, x: 0, y: 0 };
const zoomBy = (view: View, factor: number): View => ({ ...view, zoom: clamp(view.zoom * factor, 0.2, 8) });

/**
 * Zoom and pan over a drawn diagram. `svg` is the diagram renderer's own
 * output, never page text.
 */
export function DiagramViewer({ svg, fill, corner }: { svg: string; fill: boolean; corner: ToolbarAction }) {
  const [view, setView] = useState(HOME);
  const [dragging, setDragging] = useState(false);
  const drag = useRef<{ x: number; y: number } | null>(null);
  const box = useRef<HTMLDivElement>(null);

  // Listened to directly: React's wheel listener is passive and cannot keep the page from scrolling.
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey && !e.metaKey) return;
      e.preventDefault();
      setView((v) => zoomBy(v, e.deltaY < 0 ? 1.1 : 1 / 1.1));
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, []);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if ((e.target as Element).closest('button')) return;
    e.currentTarget.setPointerCapture(e.pointerId);
    drag.current = { x: e.clientX - view.x, y: e.clientY - view.y };
    setDragging(true);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (start) setView((v) => ({ ...v, x: e.clientX - start.x, y: e.clientY - start.y }));
  };
  const endDrag = () => {
    drag.current = null;
    setDragging(false);
  };

  const actions = [
    ...zoomActions(
      () => setView((v) => zoomBy(v, 1 / 1.2)),
      () => setView((v) => zoomBy(v, 1.2)),
    ),
    { label: 'Reset', icon: <RotateCcw className="h-4 w-4" aria-hidden="true" />, onClick: () => setView(HOME) },
    corner,
  ];

  return (
    <div
      ref={box}
      className={`relative flex touch-none items-center justify-center overflow-hidden select-none ${fill ? 'h-full' : 'min-h-[360px]'} ${dragging ? 'cursor-grabbing' : 'cursor-grab'}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerLeave={endDrag}
    >
      <DiagramToolbar actions={actions} />
      <div
        className="flex w-full justify-center p-4 [&_svg]:h-auto [&_svg]:max-w-full"
        style={{
          transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})`,
          transition: dragging ? 'none' : 'transform 80ms ease-out',
        }}
        dangerouslySetInnerHTML={{ __html: svg }}
      />
    </div>
  );
}
