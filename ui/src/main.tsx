import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import './index.css';
import { Root } from './shell/Root';

const container = document.getElementById('root');
if (container) {
  const root = createRoot(container);
  // Rendered at once, so the page's first paint already shows the view.
  flushSync(() =>
    root.render(
      <StrictMode>
        <Root />
      </StrictMode>,
    ),
  );
}
