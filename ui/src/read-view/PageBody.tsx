// The page's Markdown as elements: GitHub-flavoured Markdown, raw HTML shown
// as text, URLs through the safe-URL filter, heading ids, then highlighted
// code once its chunk is there.
import { memo, useContext, useEffect, useMemo, useState, type ComponentProps } from 'react';
import Markdown, { type Components, type ExtraProps } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import type { Element } from 'hast';
import { toString } from 'hast-util-to-string';
import { openExternal } from '../platform/shell';
import { lazyModule, useLazyModule } from '../ui/lazyModule';
import { splitForRendering } from './chunks';
import { fenceOf, languageOf } from './fenceKinds';
import { rehypeHeadingIds, type PageHeadings } from './headingIds';
import { FenceBlock } from './FenceBlock';
import { classifyLink, docsFilePath, imageSrc, isPagePath } from './links';
import { PageContext } from './PageContext';

const highlighter = lazyModule(() => import('./highlight'));
const ignore = () => {};

const classOf = (node: Element) => {
  const c = node.properties.className;
  return Array.isArray(c) ? c.join(' ') : typeof c === 'string' ? c : undefined;
};

/** The special fence a `pre` holds as its only child, if any. */
function fenceIn(pre: Element | undefined) {
  const [only, ...rest] = pre?.children ?? [];
  if (rest.length > 0 || only?.type !== 'element' || only.tagName !== 'code') return null;
  return fenceOf(classOf(only), only.data?.meta);
}

function Pre({ node, children, ...rest }: ComponentProps<'pre'> & ExtraProps) {
  // A diagram is not drawn inside a code box.
  if (fenceIn(node)) return children;
  return <pre {...rest}>{children}</pre>;
}

function Code({ node, className, children, ...rest }: ComponentProps<'code'> & ExtraProps) {
  const fence = node ? fenceOf(className, node.data?.meta) : null;
  if (node && fence) return <FenceBlock fence={fence} source={toString(node).replace(/\n$/, '')} />;
  // Like a lazy component, the first code block that needs the grammars fetches them.
  if (languageOf(className)) highlighter.load();
  return (
    <code className={className} {...rest}>
      {children}
    </code>
  );
}

function Link({ node: _, href, children, ...rest }: ComponentProps<'a'> & ExtraProps) {
  const { projectRoot, docRelPath, onNavigate } = useContext(PageContext);
  const target = classifyLink(href, docRelPath);
  switch (target.kind) {
    case 'none':
      return <a {...rest}>{children}</a>;
    case 'anchor':
      return (
        <a href={target.href} {...rest}>
          {children}
        </a>
      );
    case 'external':
      return (
        <a
          href={target.href}
          {...rest}
          onClick={(e) => {
            e.preventDefault();
            void openExternal(target.href).catch(ignore);
          }}
        >
          {children}
        </a>
      );
    case 'tree':
      return (
        <a
          href={`#${target.path}`}
          {...rest}
          onClick={(e) => {
            e.preventDefault();
            if (isPagePath(target.path)) onNavigate(target.path, target.fragment ?? undefined);
            else void openExternal(docsFilePath(projectRoot, target.path)).catch(ignore);
          }}
        >
          {children}
        </a>
      );
  }
}

function Image({ node: _, src, alt, ...rest }: ComponentProps<'img'> & ExtraProps) {
  const { projectRoot, docRelPath } = useContext(PageContext);
  return <img src={imageSrc(typeof src === 'string' ? src : undefined, projectRoot, docRelPath)} alt={alt ?? ''} {...rest} />;
}

const components: Components = { pre: Pre, code: Code, a: Link, img: Image };
const remarkPlugins = [remarkGfm];

interface PartProps {
  text: string;
  index: number;
  headings: PageHeadings;
  highlight: typeof import('./highlight') | undefined;
}

// Re-rendered only when its text or the highlighter changes, not on every render of the page.
const Part = memo(function Part({ text, index, headings, highlight }: PartProps) {
  const ids: [typeof rehypeHeadingIds, Parameters<typeof rehypeHeadingIds>[0]] = [rehypeHeadingIds, { index, headings }];
  return (
    <Markdown
      remarkPlugins={remarkPlugins}
      rehypePlugins={highlight ? [ids, ...highlight.highlightPlugins] : [ids]}
      components={components}
    >
      {text}
    </Markdown>
  );
});

/** The body, a part per task: the first part shows at once, the others follow without freezing the window. */
export function PageBody({ body }: { body: string }) {
  const highlight = useLazyModule(highlighter, false);
  const parts = useMemo(() => splitForRendering(body), [body]);
  // Filled by the parts as they are parsed: one list per page text.
  const headings = useMemo<PageHeadings>(() => parts.map(() => []), [parts]);
  const [shown, setShown] = useState({ body, count: 1 });
  const count = shown.body === body ? shown.count : 1;
  useEffect(() => {
    if (count >= parts.length) return;
    const next = setTimeout(() => setShown({ body, count: count + 1 }), 0);
    return () => clearTimeout(next);
  }, [body, count, parts.length]);
  return parts
    .slice(0, count)
    .map((text, index) => <Part key={index} text={text} index={index} headings={headings} highlight={highlight} />);
}
