#!/usr/bin/env node
// Produces what the updater consumes: a minisign key pair, a signed update feed for a
// package, and a loopback server for both. For tests and demos; the vendor's release
// key never goes near this tool.
//
//   make-update.mjs keygen KEY.json
//       New key pair. Prints the public key setting (TOLVARINE_UPDATE_PUBKEY).
//   make-update.mjs feed KEY.json PACKAGE VERSION URL [NOTES.md] > latest.json
//       Signs PACKAGE (minisign, pre-hashed) and prints the feed.
//   make-update.mjs serve KEY.json PACKAGE VERSION [NOTES.md] [PORT]
//       Serves /downloads/tolvarine-docs/latest.json and the package on 127.0.0.1 and
//       prints the environment to start the application with.
//
// Ed25519 and BLAKE2b-512 come from Node's own crypto, so the tool needs no packages.
import { createHash, createPrivateKey, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { createReadStream, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename } from 'node:path';
import { fileURLToPath } from 'node:url';

export const FEED_PATH = '/downloads/tolvarine-docs/latest.json';

/** A fresh key: { keyId (8 bytes), publicKey (32), seed (32) }, all Buffers. */
export function generateKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  return {
    keyId: randomBytes(8),
    publicKey: Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url'),
    seed: Buffer.from(privateKey.export({ format: 'jwk' }).d, 'base64url'),
  };
}

/** minisign prints the key id as a little-endian 64-bit number in hexadecimal. */
export const keyIdText = (keyId) => Buffer.from(keyId).reverse().toString('hex').toUpperCase();

/** The key line of a minisign public key file: base64 of "Ed", key id, key. */
export const publicKeyLine = (key) =>
  Buffer.concat([Buffer.from('Ed'), key.keyId, key.publicKey]).toString('base64');

/** The application's key setting: base64 of the whole public key file. */
export const publicKeySetting = (key) =>
  Buffer.from(`untrusted comment: minisign public key ${keyIdText(key.keyId)}\n${publicKeyLine(key)}\n`).toString(
    'base64',
  );

const privateKeyOf = (key) =>
  createPrivateKey({
    key: { kty: 'OKP', crv: 'Ed25519', d: key.seed.toString('base64url'), x: key.publicKey.toString('base64url') },
    format: 'jwk',
  });

/**
 * The text of a minisign signature file for `data`, the package of release `version`.
 * `prehashed` ("ED") signs the BLAKE2b-512 digest; otherwise ("Ed") the data itself. The
 * trusted comment names the file and the version, which the application compares with
 * the feed.
 */
export function signMinisign(data, key, { version, prehashed = true, trustedComment } = {}) {
  const comment =
    trustedComment ??
    `timestamp:${Math.floor(Date.now() / 1000)}\tfile:tolvarine-docs\tversion:${version}${prehashed ? '\thashed' : ''}`;
  const privateKey = privateKeyOf(key);
  const message = prehashed ? createHash('blake2b512').update(data).digest() : data;
  const signature = sign(null, message, privateKey);
  const globalSignature = sign(null, Buffer.concat([signature, Buffer.from(comment)]), privateKey);
  return [
    'untrusted comment: signature from minisign secret key',
    Buffer.concat([Buffer.from(prehashed ? 'ED' : 'Ed'), key.keyId, signature]).toString('base64'),
    `trusted comment: ${comment}`,
    globalSignature.toString('base64'),
    '',
  ].join('\n');
}

/** The feed document for a package. */
export function makeFeed({ version, notes = '', url, data, key, pubDate = new Date().toISOString() }) {
  return { version, notes, pub_date: pubDate, url, signature: signMinisign(data, key, { version }) };
}

/** Serves the feed and the package on 127.0.0.1; resolves with { base, feedUrl, close }. */
export function serveUpdate({ version, notes, packageFile, key, port = 0 }) {
  const packagePath = `/downloads/tolvarine-docs/${version}/${basename(packageFile)}`;
  const data = readFileSync(packageFile);
  const server = createServer((req, res) => {
    if (req.url === FEED_PATH) {
      const base = `http://127.0.0.1:${server.address().port}`;
      const feed = makeFeed({ version, notes, url: base + packagePath, data, key });
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(feed));
    } else if (req.url === packagePath) {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': statSync(packageFile).size });
      createReadStream(packageFile).pipe(res);
    } else {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({ base, feedUrl: base + FEED_PATH, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

function saveKey(file, key) {
  const json = { keyId: key.keyId.toString('hex'), publicKey: key.publicKey.toString('base64'), seed: key.seed.toString('base64') };
  writeFileSync(file, JSON.stringify(json, null, 2) + '\n', { mode: 0o600 });
}

function loadKey(file) {
  const json = JSON.parse(readFileSync(file, 'utf8'));
  return {
    keyId: Buffer.from(json.keyId, 'hex'),
    publicKey: Buffer.from(json.publicKey, 'base64'),
    seed: Buffer.from(json.seed, 'base64'),
  };
}

async function main([command, ...args]) {
  const usage = () => {
    process.stderr.write(readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\n').slice(1, 13).join('\n') + '\n');
    process.exit(2);
  };
  if (command === 'keygen' && args.length === 1) {
    const key = generateKey();
    saveKey(args[0], key);
    process.stdout.write(`${publicKeySetting(key)}\n`);
  } else if (command === 'feed' && (args.length === 4 || args.length === 5)) {
    const [keyFile, packageFile, version, url, notesFile] = args;
    const notes = notesFile ? readFileSync(notesFile, 'utf8') : '';
    const feed = makeFeed({ version, notes, url, data: readFileSync(packageFile), key: loadKey(keyFile) });
    process.stdout.write(JSON.stringify(feed, null, 2) + '\n');
  } else if (command === 'serve' && args.length >= 3 && args.length <= 5) {
    const [keyFile, packageFile, version, notesFile, port] = args;
    const key = loadKey(keyFile);
    const notes = notesFile ? readFileSync(notesFile, 'utf8') : '';
    const { feedUrl } = await serveUpdate({ version, notes, packageFile, key, port: Number(port ?? 0) });
    process.stdout.write(
      `Serving ${version} until interrupted. Start the application with:\n` +
        `  TOLVARINE_UPDATE_FEED=${feedUrl} TOLVARINE_UPDATE_PUBKEY=${publicKeySetting(key)} tolvarine-docs\n`,
    );
  } else {
    usage();
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  await main(process.argv.slice(2));
}
