// What a failed git command says to the user. The backend sends its classified
// failures as JSON text ({ kind, files?, message? }); anything else is plain text.

export interface GitError {
  kind: string;
  /** The paths the failure is about (files in the way, files in conflict). */
  files: string[];
  message?: string;
}

/** The error of a rejected git command, whether it came as text or as an error object. */
export function readGitError(error: unknown): GitError {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : String(error);
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value === 'object' && value !== null && !Array.isArray(value)) {
      const { kind, files, message } = value as Record<string, unknown>;
      if (typeof kind === 'string') {
        return {
          kind,
          files: Array.isArray(files) ? files.filter((f): f is string => typeof f === 'string') : [],
          ...(typeof message === 'string' ? { message } : {}),
        };
      }
    }
  } catch {
    // Plain text.
  }
  return { kind: 'other', files: [], message: text };
}

/** "a, b, c (+2 more)": at most three items, then how many were left out. */
export function listSome(items: readonly string[]): string {
  const shown = items.slice(0, 3).join(', ');
  return items.length > 3 ? `${shown} (+${items.length - 3} more)` : shown;
}

export interface Explanation {
  headline: string;
  body: string;
}

/** The headline and body each kind of failure is shown with. */
export function explain(error: GitError): Explanation {
  switch (error.kind) {
    case 'diverged':
      return {
        headline: 'Both you and the cloud have new changes',
        body: "We'll merge them automatically. If anything overlaps you'll get a chance to pick.",
      };
    case 'working_tree_dirty':
      return {
        headline: 'You have unsaved local changes',
        body: error.files.length
          ? `Publish your changes first — files in the way: ${listSome(error.files)}`
          : 'Publish your changes first, then try again.',
      };
    case 'merge_conflict': {
      const n = error.files.length;
      return {
        headline: n === 1 ? '1 file has conflicting changes' : `${n} files have conflicting changes`,
        body: 'Open them to resolve — pick which version to keep, or merge by hand.',
      };
    }
    case 'push_rejected':
      return {
        headline: "Cloud has new changes you don't have yet",
        body: 'Pull the cloud changes first, then publish yours.',
      };
    // The cloud turned the push down (a protected branch, a server hook): pulling would not help.
    case 'push_refused':
      return { headline: 'The cloud refused the push', body: error.message || 'The cloud did not accept these commits.' };
    case 'no_upstream':
      return {
        headline: 'No cloud branch configured',
        body: "This branch isn't tracking a remote — commits will stay local.",
      };
    case 'network':
      return { headline: 'Cloud is unreachable', body: error.message || 'Check your connection or try again in a moment.' };
    default:
      return { headline: 'Git error', body: error.message || 'Something went wrong with git.' };
  }
}

/** "{headline}: {body}", as most flows show a failure. */
export function describe(error: GitError): string {
  const { headline, body } = explain(error);
  return `${headline}: ${body}`;
}

/** A failure as one line of text for "… failed: {error}": git's own words, or its explanation. */
export function errorText(error: unknown): string {
  const read = readGitError(error);
  return read.kind === 'other' && read.message ? read.message : describe(read);
}
