// The wireframe editor with its panels as one component: a `vimora-edit`
// element and, bound to it by id, a palette and an inspector (and, when
// asked, the components panel). The editor and panels load on first use.
import { useEffect, useId, useRef, type CSSProperties } from 'react';
import { lazyModule, useLazyModule } from '../../ui/lazyModule';
import { useLatest } from '../../ui/useLatest';
import type { VimoraEditElement } from '../../vimora/editor/element';

interface PanelAttributes {
  for?: string;
  dock?: string;
  mount?: string;
  theme?: string;
  open?: string;
}

declare module 'react' {
  // eslint-disable-next-line @typescript-eslint/no-namespace
  namespace JSX {
    interface IntrinsicElements {
      'vimora-edit': DetailedHTMLProps<HTMLAttributes<VimoraEditElement>, VimoraEditElement> & {
        code?: string;
        width?: number;
        height?: number;
        page?: string;
        readonly?: string;
        class?: string;
      };
      'vimora-palette': PanelAttributes;
      'vimora-inspector': PanelAttributes;
      'vimora-components': PanelAttributes;
    }
  }
}

const editingModule = lazyModule(async () => {
  const module = await import('../../vimora/editing');
  module.defineEditing();
  return module;
});

/** Starts loading the editor before it is shown. */
export const preloadWireframeEditor = (): void => editingModule.load();

export interface WireframeEditorProps {
  id?: string;
  /** The text the editor opens; later changes of it reopen the editor. */
  code: string;
  width?: number;
  height?: number;
  page?: string;
  readonly?: boolean;
  className?: string;
  style?: CSSProperties;
  imports?: string;
  onChange?: (code: string) => void;
  palette?: boolean;
  inspector?: boolean;
  components?: boolean;
}

export function WireframeEditor(props: WireframeEditorProps) {
  return useLazyModule(editingModule, true) ? <LoadedEditor {...props} /> : null;
}

function LoadedEditor({ id, code, width, height, page, readonly, className, style, imports, onChange, palette = true, inspector = true, components = false }: WireframeEditorProps) {
  const generated = `vimora-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  const editorId = id ?? generated;
  const ref = useRef<VimoraEditElement>(null);
  const latest = useLatest({ onChange });

  useEffect(() => {
    const element = ref.current;
    if (element) element.imports = imports ?? null;
  }, [imports]);

  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const changed = (e: Event) => latest.current.onChange?.((e as CustomEvent<{ code: string }>).detail.code);
    element.addEventListener('change', changed);
    return () => element.removeEventListener('change', changed);
  }, [latest]);

  return (
    <>
      <vimora-edit
        ref={ref}
        id={editorId}
        code={code}
        width={width}
        height={height}
        page={page}
        readonly={readonly ? '' : undefined}
        class={className}
        style={style}
      />
      {palette && <vimora-palette for={editorId} />}
      {inspector && <vimora-inspector for={editorId} />}
      {components && <vimora-components for={editorId} />}
    </>
  );
}
