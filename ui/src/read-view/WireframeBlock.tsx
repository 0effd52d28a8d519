import { useState } from 'react';
import { DiagramFailure } from './DiagramChrome';
import { VimoraView } from './VimoraView';

interface Failure {
  code: string;
  imports: string | undefined;
  message: string;
}

/**
 * A wireframe block: `code` drawn (the page named `page`, else the first)
 * with the component definitions of `imports`. Text that does not parse
 * says why, once the page's imports are known, since a block may only parse
 * with them.
 */
export function WireframeBlock({ code, page, imports, importsResolved }: {
  code: string;
  page: string | null;
  imports: string | undefined;
  importsResolved: boolean;
}) {
  const [failure, setFailure] = useState<Failure | null>(null);
  const failed = failure?.code === code && failure.imports === imports ? failure : null;

  if (failed && importsResolved) {
    return <DiagramFailure title="Failed to render wireframe" message={failed.message} source={code} />;
  }
  return (
    <div className="vimora-wireframe not-prose my-4 rounded-lg border border-zinc-200 bg-white p-3 dark:border-zinc-800 dark:bg-zinc-900">
      <VimoraView
        code={code}
        page={page ?? undefined}
        imports={imports}
        onRender={() => setFailure(null)}
        onError={({ message, line }) =>
          setFailure({ code, imports, message: line === undefined ? message : `${message} (line ${line})` })
        }
      />
    </div>
  );
}
