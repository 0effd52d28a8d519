// The wireframe tool's entry for Node (see tools/vimora/cli.ts):
//   npm --prefix ui run vimora -- COMMAND FILE…
// FILEs are read relative to the directory npm was started from. Anything
// thrown is a fault of the tool, never of its input: exit status 2.
import { run } from './vimora/cli';

try {
  process.exitCode = await run(process.argv.slice(2), process.env.INIT_CWD ?? process.cwd(), {
    stdout: (text) => process.stdout.write(text),
    stderr: (text) => process.stderr.write(text),
  });
} catch (error) {
  process.stderr.write(`vimora: internal error: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}\n`);
  process.exitCode = 2;
}
