// Bounds that keep one parse finite on any text: how deep blocks and
// component expansions may nest, and how many items expansions may build.

export const MAX_NESTING = 200;
export const MAX_EXPANDED_ITEMS = 100_000;

export const NESTING_MESSAGE = `Blocks and components nest more than ${MAX_NESTING} levels deep`;
export const EXPANSION_MESSAGE = `Components expand to more than ${MAX_EXPANDED_ITEMS} items`;
