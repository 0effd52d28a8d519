interface Props {
  /** The page's whole text, front matter included. */
  text: string;
  onChange: (text: string) => void;
}

/** The page's Markdown source as plain text; every change reaches the workspace as the full new text. */
export function SourceEditor({ text, onChange }: Props) {
  return (
    <textarea
      aria-label="Markdown source"
      value={text}
      onChange={(e) => onChange(e.target.value)}
      spellCheck={false}
      className="block h-full min-h-[60vh] w-full resize-none bg-transparent px-8 py-6 font-mono text-sm leading-relaxed text-zinc-900 outline-none dark:text-zinc-100"
    />
  );
}
