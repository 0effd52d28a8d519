import { useEffect } from 'react';
import { ArrowLeft, FolderGit2 } from 'lucide-react';
import type { ProjectInfo } from '../platform/types';
import { afterTwoFrames } from '../platform/frames';
import { ThemeToggle } from '../ui/ThemeToggle';

export interface WorkspaceProps {
  project: ProjectInfo;
  /** Leave the project (after any unsaved-changes check). */
  onLeave: () => void;
  /** Reports the page title for the window title ("• " prefix while unsaved). */
  onPageTitle: (title: string | null) => void;
  /** Called once, after the workspace has first painted. */
  onFirstPaint: () => void;
}

/** Placeholder project view: header and project summary. */
export function Workspace({ project, onLeave, onFirstPaint }: WorkspaceProps) {
  useEffect(() => afterTwoFrames(onFirstPaint), [onFirstPaint]);

  return (
    <div className="flex h-full flex-col">
      <header className="flex h-11 shrink-0 items-center gap-2 border-b border-zinc-200 pr-2 pl-[var(--traffic-light-w)] dark:border-zinc-800">
        <button
          type="button"
          onClick={onLeave}
          className="focus-ring inline-flex items-center gap-1 rounded-md px-2 py-1 text-sm text-zinc-600 hover:bg-zinc-200/70 hover:text-zinc-900 dark:text-zinc-400 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          Projects
        </button>
        <span className="truncate text-sm font-medium" title={project.root}>
          {project.display_name}
        </span>
        <div className="ml-auto">
          <ThemeToggle />
        </div>
      </header>
      <main className="flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
        <FolderGit2 className="h-10 w-10 text-sky-500" aria-hidden="true" />
        <h1 className="text-lg font-semibold">{project.display_name}</h1>
        <p className="max-w-full truncate font-mono text-xs text-zinc-500 dark:text-zinc-400">
          {project.root}
        </p>
      </main>
    </div>
  );
}
