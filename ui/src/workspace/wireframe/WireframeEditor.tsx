// The wireframe editor with its panels as one component: a `vimora-edit`
// element and, bound to it by id, a palette and an inspector (and, when
// asked, the components panel). The editor and panels load on first use.
import { useEffect, useId, useRef, type CSSProperties } from 'react';
import { lazyModule, useLazyModule } from '../../ui/lazyModule';
import { useTheme } from '../../ui/theme';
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
  /** Puts the keyboard in the canvas once shown, which also makes this the active editor. */
  autoFocus?: boolean;
}

export function WireframeEditor(props: WireframeEditorProps) {
  const module = useLazyModule(editingModule, true);
  const theme = useTheme().resolved;
  // The context menu and dialogs live in the body: they take the window's colours.
  useEffect(() => {
    module?.applyPanelTheme(document.documentElement, theme);
  }, [module, theme]);
  return module ? <LoadedEditor {...props} theme={theme} /> : null;
}

function LoadedEditor(props: WireframeEditorProps & { theme: string }) {
  const { id, code, width, height, page, readonly, className, style, imports, autoFocus, theme } = props;
  const { palette = true, inspector = true, components = false } = props;
  const generated = `vimora-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  const editorId = id ?? generated;
  const ref = useRef<VimoraEditElement>(null);
  const latest = useLatest(props);

  useEffect(() => {
    const element = ref.current;
    if (element) element.imports = imports ?? null;
  }, [imports]);

  useEffect(() => {
    if (autoFocus) ref.current?.canvas.focus();
  }, [autoFocus]);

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
      {palette && <vimora-palette for={editorId} theme={theme} />}
      {inspector && <vimora-inspector for={editorId} theme={theme} />}
      {components && <vimora-components for={editorId} theme={theme} />}
    </>
  );
}
