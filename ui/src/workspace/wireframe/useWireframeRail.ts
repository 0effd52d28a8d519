import { useEffect, useState } from 'react';
import { activeEditor, onActiveEditor } from '../../vimora/editor/activeEditor';

/**
 * The wireframe editor the user works in (by element id), and whether the
 * user closed the side rail; a newly active editor brings the rail back.
 */
export function useWireframeRail(): { editorId: string | null; railClosed: boolean; closeRail: () => void } {
  const [state, setState] = useState(() => ({ editorId: activeEditor()?.id || null, railClosed: false }));
  useEffect(
    () =>
      onActiveEditor((editor) =>
        setState((last) => {
          const editorId = editor?.id || null;
          return editorId === last.editorId ? last : { editorId, railClosed: false };
        }),
      ),
    [],
  );
  return { ...state, closeRail: () => setState((last) => ({ ...last, railClosed: true })) };
}
