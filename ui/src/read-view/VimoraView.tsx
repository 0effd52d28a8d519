// The thin React face of the `vimora-view` element: attributes in, the
// element's "vimora-render" and "vimora-error" events out. The element, the
// drawings and the layout engine load with the first wireframe shown.
import { useEffect, useRef, type CSSProperties } from 'react';
import { lazyModule, useLazyModule } from '../ui/lazyModule';
import { useLatest } from '../ui/useLatest';
import type { VimoraDocument, VimoraPage } from '../vimora';
import type { VimoraErrorDetail, VimoraRenderDetail, VimoraViewElement } from '../vimora/view';

declare module 'react' {
  // eslint-disable-next-line @typescript-eslint/no-namespace
  namespace JSX {
    interface IntrinsicElements {
      'vimora-view': DetailedHTMLProps<HTMLAttributes<VimoraViewElement>, VimoraViewElement> & {
        code?: string;
        src?: string;
        width?: number;
        height?: number;
        page?: string;
        class?: string;
      };
    }
  }
}

export interface VimoraViewProps {
  code?: string;
  src?: string;
  width?: number;
  height?: number;
  page?: string;
  className?: string;
  style?: CSSProperties;
  imports?: string;
  onRender?: (doc: VimoraDocument, page: VimoraPage | undefined) => void;
  onError?: (error: VimoraErrorDetail) => void;
}

const viewModule = lazyModule(async () => {
  const module = await import('../vimora/view');
  module.defineVimoraView();
  return module;
});

/** Nothing until the element's module has loaded, then the element. */
export function VimoraView(props: VimoraViewProps) {
  return useLazyModule(viewModule, true) ? <LoadedVimoraView {...props} /> : null;
}

function LoadedVimoraView({ code, src, width, height, page, className, style, imports, onRender, onError }: VimoraViewProps) {
  const ref = useRef<VimoraViewElement>(null);
  const handlers = useLatest({ onRender, onError });

  useEffect(() => {
    const element = ref.current;
    if (element) element.imports = imports ?? null;
  }, [imports]);

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const rendered = (e: Event) => {
      const { doc, page } = (e as CustomEvent<VimoraRenderDetail>).detail;
      handlers.current.onRender?.(doc, page);
    };
    const failed = (e: Event) => handlers.current.onError?.((e as CustomEvent<VimoraErrorDetail>).detail);
    element.addEventListener('vimora-render', rendered);
    element.addEventListener('vimora-error', failed);
    return () => {
      element.removeEventListener('vimora-render', rendered);
      element.removeEventListener('vimora-error', failed);
    };
  }, [handlers]);

  return <vimora-view ref={ref} code={code} src={src} width={width} height={height} page={page} class={className} style={style} />;
}
