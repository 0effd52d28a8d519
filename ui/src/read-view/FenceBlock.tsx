import { useContext } from 'react';
import { BpmnBlock } from './BpmnBlock';
import type { Fence } from './fenceKinds';
import { wireframeImports } from './imports';
import { MermaidBlock } from './MermaidBlock';
import { PageContext } from './PageContext';
import { WireframeBlock } from './WireframeBlock';

/** The one place a diagram or wireframe fence goes to its renderer. */
export function FenceBlock({ fence, source }: { fence: Fence; source: string }) {
  const { body, importsSource, importsResolved } = useContext(PageContext);
  switch (fence.kind) {
    case 'mermaid':
      return <MermaidBlock source={source} />;
    case 'bpmn':
      return <BpmnBlock xml={source} />;
    case 'vimora':
      return (
        <WireframeBlock
          code={source}
          page={fence.page}
          imports={wireframeImports(importsSource, body, source)}
          importsResolved={importsResolved}
        />
      );
  }
}
