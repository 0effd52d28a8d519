/** Three dots pulsing in turn while a project window opens. */
export function LoadingDots() {
  return (
    <span role="status" aria-label="Opening project" className="inline-flex items-center gap-0.5">
      {[0, 0.15, 0.3].map((delay) => (
        <span
          key={delay}
          className="h-1.5 w-1.5 animate-pulse rounded-full bg-sky-500 motion-reduce:animate-none dark:bg-sky-400"
          style={{ animationDuration: '1.2s', animationDelay: `${delay}s` }}
        />
      ))}
    </span>
  );
}
