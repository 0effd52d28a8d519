import { useEffect, useId, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Modal } from '../ui/Modal';

/**
 * A diagram over the whole window. In the body, so no scrolling or
 * transformed ancestor of the page holds it in place; the body does not
 * scroll meanwhile.
 */
export function FullscreenOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const title = useId();
  useEffect(() => {
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = previous;
    };
  }, []);
  return createPortal(
    <Modal labelledBy={title} onClose={onClose} panelClassName="h-full max-w-none">
      <h2 id={title} className="sr-only">
        Diagram
      </h2>
      {children}
    </Modal>,
    document.body,
  );
}
