import { codeSegments } from './rules';

/** A message with its backtick-quoted names set as code. */
export function InlineCode({ text }: { text: string }) {
  return (
    <span className="min-w-0 break-words">
      {codeSegments(text).map((s, i) => (s.code ? <code key={i}>{s.text}</code> : s.text))}
    </span>
  );
}
