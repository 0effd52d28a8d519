// Code highlighting: highlight.js's common grammars, in a chunk of their own
// that pages without a fenced language never load.
import type { Options } from 'react-markdown';
import rehypeHighlight from 'rehype-highlight';
import './highlight.css';
import { SPECIAL_FENCES } from './fenceKinds';

export const highlightPlugins: NonNullable<Options['rehypePlugins']> = [
  [rehypeHighlight, { detect: false, plainText: SPECIAL_FENCES }],
];
