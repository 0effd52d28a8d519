import { useState, type DragEvent, type KeyboardEvent, type MouseEvent } from 'react';
import { Image, X } from 'lucide-react';
import { docsFileUrl, resolveTreePath } from '../../read-view/links';
import { firstImage, uploadImage } from '../assets';
import { ImageDialog } from '../editors/ImageDialog';

export interface Banner {
  banner: string;
  bannerPosition: string;
}

interface Props extends Banner {
  projectRoot: string;
  onChange: (banner: Banner) => void;
  onError: (message: string) => void;
}

const CENTRE = '50% 50%';
/** How far an arrow key moves the focal point, in percent. */
const KEY_STEP = 5;

/** "{x}% {y}%" as numbers; the centre for anything else. */
function focalPoint(position: string): { x: number; y: number } {
  const m = /^\s*(\d+(?:\.\d+)?)%\s+(\d+(?:\.\d+)?)%\s*$/.exec(position);
  return m ? { x: Number(m[1]), y: Number(m[2]) } : { x: 50, y: 50 };
}

const clampPercent = (n: number) => Math.min(100, Math.max(0, Math.round(n)));
const positionText = (x: number, y: number) => `${clampPercent(x)}% ${clampPercent(y)}%`;

/** The page's banner image: pick or drop one, then click the preview to choose what stays in view. */
export function BannerPicker({ projectRoot, banner, bannerPosition, onChange, onError }: Props) {
  const [picking, setPicking] = useState(false);
  const [uploading, setUploading] = useState(false);
  const choose = (path: string) => onChange({ banner: path, bannerPosition: bannerPosition || CENTRE });

  if (!banner) {
    const drop = async (e: DragEvent) => {
      e.preventDefault();
      const file = firstImage(e.dataTransfer.files);
      if (!file || uploading) return;
      setUploading(true);
      try {
        choose(await uploadImage(projectRoot, file));
      } catch (error) {
        onError(`Banner upload failed: ${String(error)}`);
      }
      setUploading(false);
    };
    return (
      <>
        <button
          type="button"
          disabled={uploading}
          onClick={() => setPicking(true)}
          onDragOver={(e) => e.preventDefault()}
          onDrop={(e) => void drop(e)}
          className="focus-ring flex h-24 w-full flex-col items-center justify-center gap-1 rounded-lg border-2 border-dashed border-zinc-300 text-xs text-zinc-600 hover:border-sky-500 hover:text-zinc-900 disabled:cursor-wait dark:border-zinc-700 dark:text-zinc-400 dark:hover:border-sky-400 dark:hover:text-zinc-100"
        >
          <Image className="h-5 w-5" aria-hidden="true" />
          Click to pick or drop image
        </button>
        {picking && (
          <ImageDialog
            projectRoot={projectRoot}
            onInsert={(path) => {
              setPicking(false);
              choose(path);
            }}
            onError={onError}
            onClose={() => setPicking(false)}
          />
        )}
      </>
    );
  }

  const point = focalPoint(bannerPosition);
  const shown = bannerPosition || CENTRE;
  const click = (e: MouseEvent<HTMLButtonElement>) => {
    // Enter or Space on the preview has no point to take; the arrows move it instead.
    if (e.detail === 0) return;
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    onChange({ banner, bannerPosition: positionText(((e.clientX - box.left) / box.width) * 100, ((e.clientY - box.top) / box.height) * 100) });
  };
  const nudge = (e: KeyboardEvent) => {
    const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[e.key];
    if (!step) return;
    e.preventDefault();
    onChange({ banner, bannerPosition: positionText(point.x + step[0]! * KEY_STEP, point.y + step[1]! * KEY_STEP) });
  };

  return (
    <div className="group relative h-32 overflow-hidden rounded-lg border border-zinc-200 dark:border-zinc-700">
      <button
        type="button"
        title="Click to set focal point"
        aria-label="Banner focal point"
        aria-description={`${shown}. Arrow keys move it.`}
        onClick={click}
        onKeyDown={nudge}
        className="focus-ring block h-full w-full cursor-crosshair"
      >
        <img
          src={docsFileUrl(projectRoot, resolveTreePath('', banner))}
          alt=""
          draggable={false}
          style={{ objectPosition: shown }}
          className="h-full w-full object-cover"
        />
        <span
          aria-hidden="true"
          style={{ left: `${point.x}%`, top: `${point.y}%` }}
          className="pointer-events-none absolute h-3 w-3 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white bg-sky-500 opacity-0 shadow group-focus-within:opacity-100 group-hover:opacity-100"
        />
      </button>
      {bannerPosition && (
        <span className="pointer-events-none absolute bottom-1 left-1 rounded bg-zinc-950/60 px-1.5 py-0.5 font-mono text-[10px] text-white">
          {bannerPosition}
        </span>
      )}
      <button
        type="button"
        aria-label="Remove banner"
        title="Remove banner"
        onClick={() => onChange({ banner: '', bannerPosition: '' })}
        className="focus-ring absolute top-1 right-1 flex h-6 w-6 items-center justify-center rounded-full bg-zinc-950/60 text-white hover:bg-rose-700"
      >
        <X className="h-3.5 w-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}
