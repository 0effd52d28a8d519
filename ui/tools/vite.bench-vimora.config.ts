// Builds the wireframe language benchmark (bench/vimora.ts) for Node.
import { defineConfig } from 'vite';

export default defineConfig({
  logLevel: 'warn',
  build: {
    ssr: true,
    outDir: 'node_modules/.cache/bench-vimora',
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: {
      input: { vimora: 'bench/vimora.ts' },
      output: { entryFileNames: '[name].mjs' },
    },
  },
});
