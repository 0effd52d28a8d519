import { it } from 'vitest';
import { Marked } from 'marked';
import { markdown } from './workspace/roundtrip/markdown';
function largePage() {
  const parts = ['# Large page\n'];
  for (let i = 0; parts.join('\n').length < 512 * 1024; i++) {
    parts.push(`## Section ${i}\n`);
    parts.push(`${'The service keeps its records in a cache in front of the database, and **every** entry expires after a while. '.repeat(8)}\n`);
    parts.push(`- item one of ${i}\n- item two with \`code\`\n- item three with a [link](01-getting-started.md)\n`);
    parts.push(`| Key | Value |\n| --- | --- |\n| ttl | ${i} |\n`);
    parts.push('```js\n' + `function handler${i}(request) {\n  return cache.get("records:" + request.id);\n}\n` + '```\n');
  }
  return parts.join('\n');
}
it('probe', () => {
  const page = largePage();
  let t = performance.now(); markdown.lexer(page); console.log('ours', performance.now() - t);
  const plain = new Marked({ gfm: true });
  t = performance.now(); plain.lexer(page); console.log('plain', performance.now() - t);
});
