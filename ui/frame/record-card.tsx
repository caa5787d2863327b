import type { ReactNode } from 'react';

interface RecordCardProps {
  children: ReactNode;
  onEdit: () => void;
  onDelete: () => void;
  /** Tooltips of the two buttons; most cards have none. */
  editTitle?: string;
  deleteTitle?: string;
  className?: string;
}

/** A card of a record list, its edit and delete buttons showing while the pointer is over it. */
export function RecordCard({ children, onEdit, onDelete, editTitle, deleteTitle, className = '' }: RecordCardProps) {
  return (
    <div className={`glass group relative overflow-hidden rounded-xl p-5 ${className}`}>
      <div className="absolute top-3 right-3 flex gap-1 opacity-0 transition-opacity group-hover:opacity-100">
        <button
          type="button"
          aria-label="Düzenle"
          title={editTitle}
          onClick={onEdit}
          className="rounded-md bg-secondary p-2 text-muted-foreground hover:text-primary"
        >
          <svg viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
            <path d="M12 20h9M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4z" />
          </svg>
        </button>
        <button
          type="button"
          aria-label="Sil"
          title={deleteTitle}
          onClick={onDelete}
          className="rounded-md bg-secondary p-2 text-muted-foreground hover:text-red-500"
        >
          <svg viewBox="0 0 24 24" className="h-4 w-4" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
            <path d="M3 6h18M8 6V4h8v2M6 6l1 14h10l1-14" />
          </svg>
        </button>
      </div>
      {children}
    </div>
  );
}
