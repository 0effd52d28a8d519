// Builds the headless round-trip tool (tools/roundtrip.ts) and its benchmark
// (bench/roundtrip.ts) for Node.
import { nodeBundle } from './nodeBundle.ts';

export default nodeBundle('roundtrip', { roundtrip: 'tools/roundtrip.ts', 'bench-roundtrip': 'bench/roundtrip.ts' });
