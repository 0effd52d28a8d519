// The Content-Security-Policy the shell sends with the UI document. Pages of a
// project come from repositories anyone may have written; the read view never
// runs their content, and this policy holds even if something slipped through:
// scripts only from the application's own files (and the inline start-up
// script, by its hash; WebAssembly only as those scripts compile it), no
// network, images only from the application and the docs folders the shell
// serves.
import { createHash } from 'node:crypto';
import type { Plugin } from 'vite';

/** The policy for a document whose inline scripts have these texts. */
export function contentSecurityPolicy(inlineScripts: string[]): string {
  const hashes = inlineScripts.map((text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`);
  return [
    "default-src 'none'",
    // The wireframe layout engine is WebAssembly built into a script of the application.
    `script-src 'self' 'wasm-unsafe-eval' ${hashes.join(' ')}`.trim(),
    // Diagrams carry <style> elements and style attributes in their SVG.
    "style-src 'self' 'unsafe-inline'",
    // The BPMN viewer's required attribution is an inline data: image.
    "img-src 'self' tolvarine-docs://file data:",
    "media-src 'self' tolvarine-docs://file",
    "font-src 'self'",
    "connect-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
  ].join('; ');
}

/** The file of the build that holds the policy; the shell sends it as the document's header. */
export const POLICY_FILE = 'content-security-policy';

/** Writes the policy for the built index.html, so a changed inline script cannot fall out of it. */
export function contentSecurityPolicyFile(): Plugin {
  return {
    name: 'content-security-policy',
    apply: 'build',
    enforce: 'post',
    generateBundle(_, bundle) {
      const html = bundle['index.html'];
      if (html?.type !== 'asset') throw new Error('content-security-policy: no index.html in the build');
      const scripts = [...String(html.source).matchAll(/<script(?![^>]*\ssrc=)[^>]*>([\s\S]*?)<\/script>/g)];
      this.emitFile({ type: 'asset', fileName: POLICY_FILE, source: contentSecurityPolicy(scripts.map((m) => m[1]!)) });
    },
  };
}
