// Builds the wireframe language and drawing benchmarks (bench/vimora.ts,
// bench/wireframe.ts) for Node.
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
      input: { vimora: 'bench/vimora.ts', wireframe: 'bench/wireframe.ts' },
      output: { entryFileNames: '[name].mjs' },
    },
  },
});
