/** The application mark: a white T on a sky-blue tile (inline SVG, so it cannot be dragged out). */
export function Logo() {
  return (
    <svg
      width="56"
      height="56"
      viewBox="0 0 56 56"
      aria-hidden="true"
      className="shrink-0 drop-shadow-sm select-none"
    >
      <rect width="56" height="56" rx="13" className="fill-sky-500" />
      <path d="M15 15h26v7h-9.5v20h-7V22H15z" className="fill-white" />
    </svg>
  );
}
