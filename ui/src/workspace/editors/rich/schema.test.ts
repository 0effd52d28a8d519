import { describe, expect, it } from 'vitest';
import { getSchema } from '@tiptap/core';
import { DOMParser as PMDOMParser, DOMSerializer } from '@tiptap/pm/model';
import { richExtensions } from './schema';

const schema = getSchema(richExtensions());

function parse(html: string) {
  const div = document.createElement('div');
  div.innerHTML = html;
  return PMDOMParser.fromSchema(schema).parse(div);
}

function html(node: ReturnType<typeof parse>) {
  const div = document.createElement('div');
  div.appendChild(DOMSerializer.fromSchema(schema).serializeFragment(node.content));
  return div.innerHTML;
}

describe('rich editor schema', () => {
  it('has the rich editor\'s document types', () => {
    for (const name of ['doc', 'paragraph', 'heading', 'blockquote', 'bulletList', 'orderedList', 'listItem', 'codeBlock', 'horizontalRule', 'table', 'tableRow', 'tableHeader', 'tableCell', 'taskList', 'taskItem', 'vimoraBlock', 'conflictBlock', 'rawBlock', 'text', 'hardBreak', 'image']) {
      expect(schema.nodes[name], name).toBeDefined();
    }
    for (const mark of ['bold', 'italic', 'underline', 'strike', 'code', 'link']) expect(schema.marks[mark], mark).toBeDefined();
    expect(schema.nodes.image!.isInline).toBe(true);
  });

  it.each([
    ['<pre data-vimora-block="" data-name="Login"><code>a\nb\n</code></pre>', 'vimoraBlock', { code: 'a\nb', name: 'Login' }],
    ['<pre data-vimora-block="" data-name=""><code>x\n</code></pre>', 'vimoraBlock', { code: 'x', name: null }],
    ['<div data-conflict-block=""><pre data-conflict-ours="">a\n\n# b\n</pre><pre data-conflict-theirs="">- c\n</pre></div>', 'conflictBlock', { ours: 'a\n\n# b', theirs: '- c' }],
    ['<pre data-raw-block="">&lt;div&gt;\n\nx&lt;/div&gt;\n</pre>', 'rawBlock', { source: '<div>\n\nx</div>' }],
  ])('parses the carrier %s', (carrier, type, attrs) => {
    const node = parse(carrier).firstChild!;
    expect(node.type.name).toBe(type);
    expect(node.attrs).toMatchObject(attrs);
    expect(node.isAtom).toBe(true);
    // Rendered and parsed again, the node is the same.
    expect(parse(html(parse(carrier))).firstChild!.eq(node)).toBe(true);
  });

  it('keeps a code block language, refuses data: images, keeps data-rel-src', () => {
    const doc = parse('<pre><code class="language-ts">let a\n</code></pre><p><img src="data:image/png;base64,AA"><img src="tolvarine-docs://file/a.png" data-rel-src="a.png" alt="A"></p>');
    expect(doc.firstChild!.attrs.language).toBe('ts');
    const images: Record<string, unknown>[] = [];
    doc.descendants((n) => void (n.type.name === 'image' && images.push(n.attrs)));
    expect(images).toHaveLength(1);
    expect(images[0]).toMatchObject({ src: 'tolvarine-docs://file/a.png', relSrc: 'a.png', alt: 'A' });
  });

  it('reads nested task items and a table with a header row', () => {
    const doc = parse('<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>a</p><ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>b</p></li></ul></li></ul><table><tr><th>h</th></tr><tr><td>c</td></tr></table>');
    expect(doc.child(0).type.name).toBe('taskList');
    expect(doc.child(0).child(0).attrs.checked).toBe(true);
    expect(doc.child(0).child(0).child(1).type.name).toBe('taskList');
    expect(doc.child(1).type.name).toBe('table');
    expect(doc.child(1).child(0).child(0).type.name).toBe('tableHeader');
  });
});
