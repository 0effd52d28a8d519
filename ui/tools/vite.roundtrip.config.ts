// Builds the headless round-trip tool (tools/roundtrip.ts) and its benchmark
// (bench/roundtrip.ts) for Node: the same modules the app uses, with the
// packages left in node_modules.
import { defineConfig } from 'vite';

export default defineConfig({
  logLevel: 'warn',
  build: {
    ssr: true,
    outDir: 'node_modules/.cache/roundtrip',
    emptyOutDir: true,
    target: 'node20',
    minify: false,
    rollupOptions: {
      input: { roundtrip: 'tools/roundtrip.ts', 'bench-roundtrip': 'bench/roundtrip.ts' },
      output: { entryFileNames: '[name].mjs', chunkFileNames: '[name]-[hash].mjs' },
    },
  },
});
