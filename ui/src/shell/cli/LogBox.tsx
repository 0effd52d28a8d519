import { useLayoutEffect, useRef } from 'react';

interface Props {
  lines: readonly string[];
  /** Shown until the first line arrives. */
  placeholder?: string;
  /** Height limits. */
  className?: string;
  label: string;
  /** Takes the focus when its dialog step opens. */
  autoFocus?: boolean;
}

/** Dark monospace box of installer output that keeps its newest line in view. */
export function LogBox({ lines, placeholder = '', className = '', label, autoFocus = false }: Props) {
  const box = useRef<HTMLPreElement>(null);

  useLayoutEffect(() => {
    const el = box.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [lines, placeholder]);

  return (
    <pre
      ref={box}
      role="log"
      aria-label={label}
      // Reachable by Tab, so the keyboard can scroll it.
      tabIndex={0}
      data-autofocus={autoFocus || undefined}
      className={`focus-ring overflow-auto whitespace-pre-wrap rounded-lg bg-zinc-950 px-3 py-2 font-mono text-[11px] leading-relaxed text-zinc-200 [overflow-wrap:anywhere] ${className}`}
    >
      {lines.length > 0 ? lines.join('\n') : <span className="text-zinc-400">{placeholder}</span>}
    </pre>
  );
}
