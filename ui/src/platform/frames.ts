/** Runs `fn` after two animation frames, i.e. once the first paint is done. Returns a cancel function. */
export function afterTwoFrames(fn: () => void): () => void {
  let id = requestAnimationFrame(() => {
    id = requestAnimationFrame(fn);
  });
  return () => cancelAnimationFrame(id);
}
