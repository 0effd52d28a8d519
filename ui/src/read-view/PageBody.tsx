// The page's Markdown as elements: GitHub-flavoured Markdown, raw HTML shown
// as text, URLs through the safe-URL filter, heading ids, then highlighted
// code once its chunk is there.
import { useContext, useMemo, type ComponentProps } from 'react';
import Markdown, { type Components, type ExtraProps } from 'react-markdown';
import rehypeSlug from 'rehype-slug';
import remarkGfm from 'remark-gfm';
import type { Element } from 'hast';
import { toString } from 'hast-util-to-string';
import { openExternal } from '../platform/shell';
import { lazyModule, useLazyModule } from '../ui/lazyModule';
import { fenceOf, languageOf } from './fenceKinds';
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
const plainPlugins = [rehypeSlug];

export function PageBody({ body }: { body: string }) {
  const highlight = useLazyModule(highlighter, false);
  // Re-rendered only when the text or the highlighter changes, not on every render of the page.
  return useMemo(
    () => (
      <Markdown
        remarkPlugins={remarkPlugins}
        rehypePlugins={highlight ? [...plainPlugins, ...highlight.highlightPlugins] : plainPlugins}
        components={components}
      >
        {body}
      </Markdown>
    ),
    [body, highlight],
  );
}
