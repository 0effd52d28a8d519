import { useEffect, useId, useRef, useState, type DragEvent } from 'react';
import { ImageUp } from 'lucide-react';
import { invoke } from '../../platform/bridge';
import { docsFileUrl } from '../../read-view/links';
import { Modal } from '../../ui/Modal';
import { useRequests } from '../../ui/requests';
import { firstImage, uploadImage } from '../assets';

interface Props {
  projectRoot: string;
  /** An image chosen from the library or uploaded: its path relative to the docs root. The caller closes the dialog. */
  onInsert: (path: string) => void;
  onError: (message: string) => void;
  onClose: () => void;
}

const ASSETS = '_assets/';

/** Picks an image for a page: upload a new one, or choose one the docs tree already stores. */
export function ImageDialog({ projectRoot, onInsert, onError, onClose }: Props) {
  const id = useId();
  const chooser = useRef<HTMLInputElement>(null);
  const [assets, setAssets] = useState<string[] | null>(null);
  const [uploading, setUploading] = useState(false);

  const requests = useRequests();
  useEffect(() => {
    const current = requests.latest();
    invoke('list_assets', { projectRoot }).then(
      (paths) => current() && setAssets(paths),
      () => current() && setAssets([]),
    );
  }, [projectRoot, requests]);

  const upload = async (file: File | null) => {
    if (!file || uploading) return;
    setUploading(true);
    try {
      onInsert(await uploadImage(projectRoot, file));
    } catch (e) {
      onError(`Image upload failed: ${String(e)}`);
    }
    setUploading(false);
  };

  const drop = (e: DragEvent) => {
    e.preventDefault();
    void upload(firstImage(e.dataTransfer.files));
  };

  return (
    <Modal labelledBy={id} onClose={onClose} panelClassName="max-w-xl">
      <div className="flex min-h-0 flex-col gap-4 p-5">
        <h2 id={id} className="font-semibold">
          Insert image
        </h2>
        <button
          type="button"
          data-autofocus
          disabled={uploading}
          onClick={() => chooser.current?.click()}
          onDragOver={(e) => e.preventDefault()}
          onDrop={drop}
          className="focus-ring flex h-24 w-full flex-col items-center justify-center gap-1 rounded-lg border-2 border-dashed border-zinc-300 text-sm text-zinc-600 hover:border-sky-500 hover:text-zinc-900 disabled:cursor-wait dark:border-zinc-700 dark:text-zinc-400 dark:hover:border-sky-400 dark:hover:text-zinc-100"
        >
          <ImageUp className="h-5 w-5" aria-hidden="true" />
          {uploading ? 'Uploading…' : 'Drop image or click to upload'}
        </button>
        <input
          ref={chooser}
          type="file"
          accept="image/*"
          hidden
          onChange={(e) => {
            const file = firstImage(e.currentTarget.files);
            // The same file chosen again must still count as a choice.
            e.currentTarget.value = '';
            void upload(file);
          }}
        />
        {assets !== null && (
          <section aria-labelledby={`${id}-library`} className="flex min-h-0 flex-col gap-2">
            <h3 id={`${id}-library`} className="text-xs font-semibold tracking-wide text-zinc-600 uppercase dark:text-zinc-400">
              Library{assets.length > 0 && ` · ${assets.length}`}
            </h3>
            {assets.length === 0 ? (
              <p className="text-sm text-zinc-600 dark:text-zinc-400">No images yet. Drop one above to add.</p>
            ) : (
              <ul className="grid max-h-80 grid-cols-4 gap-2 overflow-y-auto p-0.5">
                {assets.map((path) => {
                  const name = path.startsWith(ASSETS) ? path.slice(ASSETS.length) : path;
                  return (
                    <li key={path}>
                      <button
                        type="button"
                        title={name}
                        aria-label={name}
                        onClick={() => onInsert(path)}
                        className="focus-ring block aspect-square w-full overflow-hidden rounded-md border border-zinc-200 bg-zinc-100 hover:border-sky-500 dark:border-zinc-700 dark:bg-zinc-800 dark:hover:border-sky-400"
                      >
                        <img src={docsFileUrl(projectRoot, path)} alt="" loading="lazy" className="h-full w-full object-cover" />
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </section>
        )}
      </div>
    </Modal>
  );
}
