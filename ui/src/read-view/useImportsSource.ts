import { useEffect, useState } from 'react';
import { useRequests } from '../ui/requests';
import type { ImportsResolver } from './imports';

/**
 * Resolves the page's wireframe imports; warnings go to the console. The
 * last answer stays until the next one; `importsResolved` says whether one
 * came for this page.
 */
export function useImportsSource(resolver: ImportsResolver, docRelPath: string, source: string) {
  const [resolved, setResolved] = useState({ importsSource: '', docRelPath: null as string | null });
  const requests = useRequests();
  useEffect(() => {
    const current = requests.latest();
    resolver.resolveForDoc({ docRelPath, source }).then(
      (result) => {
        if (!current()) return;
        setResolved({ importsSource: result.importsSource, docRelPath });
        for (const warning of result.warnings) console.warn('[vimora-imports]', warning);
      },
      (e: unknown) => {
        if (!current()) return;
        setResolved((last) => ({ ...last, docRelPath }));
        console.error('[vimora-imports]', e);
      },
    );
  }, [resolver, docRelPath, source, requests]);
  return { importsSource: resolved.importsSource, importsResolved: resolved.docRelPath === docRelPath };
}
