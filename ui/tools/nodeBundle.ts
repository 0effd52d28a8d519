// A Vite build of tools and benchmarks for Node: the same modules the app
// uses, with the packages left in node_modules. Each bundle has its own
// folder under node_modules/.cache, entries named `{name}.mjs`.
import { defineConfig, type UserConfig } from 'vite';

export const nodeBundle = (folder: string, input: Record<string, string>): UserConfig =>
  defineConfig({
    logLevel: 'warn',
    build: {
      ssr: true,
      outDir: `node_modules/.cache/${folder}`,
      emptyOutDir: true,
      target: 'node20',
      minify: false,
      rollupOptions: {
        input,
        output: { entryFileNames: '[name].mjs', chunkFileNames: '[name]-[hash].mjs' },
      },
    },
  });
