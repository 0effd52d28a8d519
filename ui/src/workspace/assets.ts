// Storing image files in the project's asset folder.
import { invoke } from '../platform/bridge';

export const isImage = (file: File) => file.type.startsWith('image/');

/** The file's bytes as Base64, without a data-URL prefix. */
export function fileBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error?.message ?? 'could not read the file');
    reader.readAsDataURL(file);
  });
}

/** Stores `file`; resolves with its path relative to the docs root ("_assets/…"). */
export async function storeImage(projectRoot: string, file: File): Promise<string> {
  return invoke('write_asset', { projectRoot, filename: file.name, base64: await fileBase64(file) });
}
