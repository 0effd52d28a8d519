import { useId, type ReactNode } from 'react';
import { readProperties, setProperties, type PageProperties } from '../roundtrip/properties';
import { BannerPicker } from './BannerPicker';
import { IconPicker } from './IconPicker';

interface Props {
  projectRoot: string;
  /** The page's whole current text. */
  text: string;
  /** The page's new whole text after a property changed. */
  onChange: (text: string) => void;
  /** An error for a toast. */
  onError: (message: string) => void;
}

/** The page's title, icon and banner, edited as its front-matter keys; every change is the page's new text. */
export function PropertiesPanel({ projectRoot, text, onChange, onError }: Props) {
  const id = useId();
  const props = readProperties(text);
  const set = (changes: Partial<PageProperties>) => onChange(setProperties(text, changes));

  return (
    <div className="flex h-full flex-col gap-5 overflow-y-auto p-4">
      <h2 className="text-xs font-semibold tracking-wide text-zinc-600 uppercase dark:text-zinc-400">Properties</h2>
      <Section id={`${id}-title`} heading="Title">
        <input
          type="text"
          aria-labelledby={`${id}-title`}
          placeholder="Untitled"
          value={props.title}
          onChange={(e) => set({ title: e.target.value })}
          className="focus-ring w-full rounded-md border border-zinc-300 bg-white px-2 py-1.5 text-sm dark:border-zinc-700 dark:bg-zinc-900"
        />
      </Section>
      <Section id={`${id}-icon`} heading="Page icon">
        <IconPicker value={props.icon} onChange={(icon) => set({ icon })} />
      </Section>
      <Section id={`${id}-banner`} heading="Banner image">
        <BannerPicker
          projectRoot={projectRoot}
          banner={props.banner}
          bannerPosition={props.bannerPosition}
          onChange={set}
          onError={onError}
        />
      </Section>
    </div>
  );
}

function Section({ id, heading, children }: { id: string; heading: string; children: ReactNode }) {
  return (
    <section aria-labelledby={id} className="flex flex-col gap-2">
      <h3 id={id} className="text-sm font-medium">
        {heading}
      </h3>
      {children}
    </section>
  );
}
