// The BPMN navigated viewer (pan and zoom, no editing), in a chunk of its own.
import NavigatedViewer from 'bpmn-js/lib/NavigatedViewer';
import 'bpmn-js/dist/assets/diagram-js.css';
import 'bpmn-js/dist/assets/bpmn-js.css';

export interface BpmnCanvas {
  zoom(): number;
  zoom(level: number | 'fit-viewport'): number;
}

export interface BpmnViewer {
  importXML(xml: string): Promise<unknown>;
  canvas(): BpmnCanvas;
  destroy(): void;
}

export function createViewer(container: HTMLElement): BpmnViewer {
  const viewer = new NavigatedViewer({ container });
  return {
    importXML: (xml) => viewer.importXML(xml),
    canvas: () => viewer.get<BpmnCanvas>('canvas'),
    destroy: () => viewer.destroy(),
  };
}
