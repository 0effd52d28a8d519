// The rich editor's floating toolbar. Buttons never take the focus: every action
// goes back to the editor with its selection as it was.
import { Fragment } from 'react';
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import {
  Bold,
  Code,
  CodeXml,
  Heading1,
  Heading2,
  Heading3,
  Image,
  Italic,
  LayoutTemplate,
  Link,
  List,
  ListChecks,
  ListOrdered,
  Minus,
  Quote,
  Strikethrough,
  Underline,
  type LucideIcon,
} from 'lucide-react';
import { focusedChain } from './focusedChain';

interface Item {
  label: string;
  icon: LucideIcon;
  run: (editor: Editor) => void;
  active?: (editor: Editor) => boolean;
}

export interface ToolbarActions {
  openLink: () => void;
  openImage: () => void;
}

function items({ openLink, openImage }: ToolbarActions): Item[][] {
  return [
    [
      { label: 'Bold (⌘B)', icon: Bold, run: (e) => focusedChain(e).toggleBold().run(), active: (e) => e.isActive('bold') },
      { label: 'Italic (⌘I)', icon: Italic, run: (e) => focusedChain(e).toggleItalic().run(), active: (e) => e.isActive('italic') },
      {
        label: 'Underline (⌘U)',
        icon: Underline,
        run: (e) => focusedChain(e).toggleUnderline().run(),
        active: (e) => e.isActive('underline'),
      },
      {
        label: 'Strikethrough',
        icon: Strikethrough,
        run: (e) => focusedChain(e).toggleStrike().run(),
        active: (e) => e.isActive('strike'),
      },
    ],
    ([1, 2, 3] as const).map((level) => ({
      label: `Heading ${level}`,
      icon: [Heading1, Heading2, Heading3][level - 1]!,
      run: (e: Editor) => focusedChain(e).toggleHeading({ level }).run(),
      active: (e: Editor) => e.isActive('heading', { level }),
    })),
    [
      {
        label: 'Bullet list',
        icon: List,
        run: (e) => focusedChain(e).toggleBulletList().run(),
        active: (e) => e.isActive('bulletList'),
      },
      {
        label: 'Ordered list',
        icon: ListOrdered,
        run: (e) => focusedChain(e).toggleOrderedList().run(),
        active: (e) => e.isActive('orderedList'),
      },
      {
        label: 'Task list',
        icon: ListChecks,
        run: (e) => focusedChain(e).toggleTaskList().run(),
        active: (e) => e.isActive('taskList'),
      },
    ],
    [
      { label: 'Link (⌘K)', icon: Link, run: openLink, active: (e) => e.isActive('link') },
      { label: 'Insert image', icon: Image, run: openImage },
      { label: 'Inline code', icon: Code, run: (e) => focusedChain(e).toggleCode().run(), active: (e) => e.isActive('code') },
      {
        label: 'Code block',
        icon: CodeXml,
        run: (e) => focusedChain(e).toggleCodeBlock().run(),
        active: (e) => e.isActive('codeBlock'),
      },
      {
        label: 'Insert wireframe / mockup',
        icon: LayoutTemplate,
        run: (e) => focusedChain(e).insertVimoraBlock().run(),
        active: (e) => e.isActive('vimoraBlock'),
      },
      {
        label: 'Blockquote',
        icon: Quote,
        run: (e) => focusedChain(e).toggleBlockquote().run(),
        active: (e) => e.isActive('blockquote'),
      },
      { label: 'Horizontal rule', icon: Minus, run: (e) => focusedChain(e).setHorizontalRule().run() },
    ],
  ];
}

export function Toolbar({ editor, actions }: { editor: Editor; actions: ToolbarActions }) {
  const groups = items(actions);
  // Re-read on every transaction and selection change.
  const active = useEditorState({
    editor,
    selector: ({ editor: e }) => groups.map((group) => group.map((item) => item.active?.(e) ?? false)),
    equalityFn: (a, b) => JSON.stringify(a) === JSON.stringify(b),
  });
  return (
    <div
      role="toolbar"
      aria-label="Formatting"
      aria-orientation="horizontal"
      className="fixed bottom-12 left-1/2 z-30 flex -translate-x-1/2 items-center gap-0.5 rounded-full border border-zinc-200 bg-white/80 px-2 py-1 shadow-lg backdrop-blur-[40px] dark:border-zinc-700 dark:bg-zinc-900/80"
    >
      {groups.map((group, g) => (
        <Fragment key={g}>
          {g > 0 && <span aria-hidden="true" className="mx-1 h-4 w-px bg-zinc-300 dark:bg-zinc-600" />}
          {group.map((item, i) => {
            const on = active[g]?.[i] ?? false;
            const Icon = item.icon;
            return (
              <button
                key={item.label}
                type="button"
                title={item.label}
                aria-label={item.label}
                aria-pressed={item.active ? on : undefined}
                // The editor keeps the focus and its selection.
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => item.run(editor)}
                className={`focus-ring inline-flex h-7 w-7 items-center justify-center rounded-md ${
                  on
                    ? 'bg-zinc-900 text-white dark:bg-zinc-100 dark:text-zinc-900'
                    : 'text-zinc-700 hover:bg-zinc-200/80 dark:text-zinc-300 dark:hover:bg-zinc-700/80'
                }`}
              >
                <Icon className="h-4 w-4" aria-hidden="true" />
              </button>
            );
          })}
        </Fragment>
      ))}
    </div>
  );
}
