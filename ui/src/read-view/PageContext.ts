import { createContext } from 'react';

/** What links, images and wireframe blocks of the page being shown need to know. */
export interface PageInfo {
  projectRoot: string;
  docRelPath: string;
  /** The page's Markdown body, front matter removed. */
  body: string;
  /** The page's imported wireframe files, as the resolver last gave them. */
  importsSource: string;
  /** Whether the resolver has answered for this page (a wireframe may parse only with its imports). */
  importsResolved: boolean;
  onNavigate: (relPath: string, fragment?: string) => void;
}

export const PageContext = createContext<PageInfo>({
  projectRoot: '',
  docRelPath: '',
  body: '',
  importsSource: '',
  importsResolved: true,
  onNavigate: () => {},
});
