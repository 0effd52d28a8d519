// Storing an image the user picked, dropped or pasted in the docs tree's assets.
import { invoke } from '../platform/bridge';

export const isImageFile = (file: File) => file.type.startsWith('image/');

/** The file's bytes as Base64, without the data-URL prefix. */
function readBase64(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error(`could not read ${file.name}`));
    reader.readAsDataURL(file);
  });
}

/** Stores `file`; resolves with its path relative to the docs root ("_assets/…"), rejects with the error's text. */
export async function uploadImage(projectRoot: string, file: File): Promise<string> {
  let base64: string;
  try {
    base64 = await readBase64(file);
  } catch (e) {
    throw e instanceof Error ? e.message : String(e);
  }
  return invoke('write_asset', { projectRoot, filename: file.name, base64 });
}

/** The first image among dropped or chosen files; the rest, and anything not an image, are left alone. */
export const firstImage = (files: FileList | null | undefined): File | null => {
  const file = files?.[0];
  return file && isImageFile(file) ? file : null;
};
