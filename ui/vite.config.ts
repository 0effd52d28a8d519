import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { contentSecurityPolicyFile } from './csp.ts';

export default defineConfig({
  // The shell serves the build from its own scheme, so asset URLs must be relative.
  base: './',
  plugins: [react(), tailwindcss(), contentSecurityPolicyFile()],
  // The development build loads the UI from exactly this address (see scripts/dev.sh).
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        // The layout engine's WebAssembly is a chunk of its own, loaded with the first wireframe.
        manualChunks: (id) => (id.includes('/yoga-layout/') ? 'yoga' : undefined),
      },
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.{ts,tsx}', 'tools/**/*.test.ts'],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
