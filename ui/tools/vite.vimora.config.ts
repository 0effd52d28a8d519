// Builds the wireframe tool (tools/vimora.ts) and the wireframe benchmark
// (bench/vimora-lint.ts) for Node.
import { nodeBundle } from './nodeBundle.ts';

export default nodeBundle('vimora', { vimora: 'tools/vimora.ts', 'bench-vimora-lint': 'bench/vimora-lint.ts' });
